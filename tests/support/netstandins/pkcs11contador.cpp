// A PKCS#11 module that passes every call to SoftHSM2 and counts the logins, so that the
// tests can tell whether the program asked a token for its PIN.
#include <p11-kit/pkcs11.h>

#include <atomic>

#include <dlfcn.h>

namespace {

std::atomic<int> logins{0};
CK_FUNCTION_LIST real{};
CK_FUNCTION_LIST wrapped{};

CK_RV countingLogin(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin,
                    CK_ULONG len)
{
    ++logins;
    return real.C_Login(session, user, pin, len);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int kardomir_pkcs11_logins()
{
    return logins.load();
}

__attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list)
{
    if (!real.C_GetFunctionList) {
        void *handle = dlopen(KARDOMIR_SOFTHSM_MODULE, RTLD_NOW | RTLD_LOCAL);
        auto get = handle
                       ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"))
                       : nullptr;
        CK_FUNCTION_LIST_PTR softhsm = nullptr;
        if (!get || get(&softhsm) != CKR_OK)
            return CKR_GENERAL_ERROR;
        real = *softhsm;
        wrapped = real;
        wrapped.C_Login = countingLogin;
    }
    *list = &wrapped;
    return CKR_OK;
}
}
