// Starts as the program starts (the environment first, then the application and Qt's
// Portuguese), shows Qt's file chooser over a folder holding a folder and a file, saves its
// picture to the path given and writes what it shows, one text a line: the labels, the
// buttons, the headers and each entry's type and date.
#include "frame/portuguese.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTextStream>
#include <QTreeView>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <picture.png>\n", argv[0]);
        return 2;
    }
    kd::frame::portugueseEnvironment();
    QApplication app(argc, argv);
    const kd::frame::QtPortuguese portuguese;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder + QStringLiteral("/NOTAS"));
    QFile file(folder + QStringLiteral("/estoque.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    file.write("P M G\n");
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Abrir"), folder);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(800, 450);
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return 4;
    const QModelIndex root = model->index(folder);
    if (!QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 10000))
        return 5;
    QTest::qWait(200);
    dialog.grab().save(QString::fromLocal8Bit(argv[2]));

    QTextStream out(stdout);
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            out << "label\t" << label->text() << '\n';
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isVisible() && !button->text().isEmpty())
            out << "button\t" << button->text() << '\n';
    for (int column = 0; column < model->columnCount(root); ++column)
        out << "header\t" << model->headerData(column, Qt::Horizontal).toString() << '\n';
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex entry = model->index(row, 0, root);
        out << "entry\t" << entry.data().toString() << '\t'
            << entry.siblingAtColumn(2).data().toString() << '\t'
            << entry.siblingAtColumn(3).data().toString() << '\n';
    }
    return 0;
}
