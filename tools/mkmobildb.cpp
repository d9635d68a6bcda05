// Writes MobilDB.mdb from libphonenumber's offline geocoder (run by the build).
#include "core/MobilDbBuilder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication a(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkmobildb OUTPUT\n");
        return 2;
    }
    const Status s = MobilDbBuilder::build(QString::fromLocal8Bit(argv[1]));
    if (!s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
        return 1;
    }
    return 0;
}
