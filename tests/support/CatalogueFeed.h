#pragma once

// Catalogue writers fed by hand, as the walk would call them: a sink for their
// bytes, a file entry from its bytes, and a synthetic tree of any size.

#include "listing/Catalogue.h"

#include <QFile>
#include <QStringDecoder>

namespace talvex {

class ByteSink : public CatalogueOutput
{
public:
    QByteArray bytes;
    int writes = 0;
    void write(QByteArrayView more) override
    {
        bytes += more;
        ++writes;
    }
};

// Writes straight into a file, so a big catalogue never sits in memory.
class FileSink : public CatalogueOutput
{
public:
    explicit FileSink(const QString &path) : m_file(path)
    {
        m_ok = m_file.open(QIODevice::WriteOnly);
    }
    bool ok() const { return m_ok; }
    void write(QByteArrayView more) override
    {
        m_ok = m_ok && m_file.write(more.data(), more.size()) == more.size();
    }

private:
    QFile m_file;
    bool m_ok = false;
};

inline QDateTime localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::OffsetFromUTC, 3600);
}

// Holds the raw name, since the event only points at it.
struct FileEntry
{
    QByteArray raw;
    qint64 size = 0;
    QDateTime modified;

    CatalogueFile event() const
    {
        CatalogueFile file;
        file.rawName = raw;
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        file.name = decode(raw);
        file.nameIsUtf8 = !decode.hasError();
        file.size = size;
        file.modified = modified;
        return file;
    }
};

inline CatalogueFolder folderEvent(const QByteArray &rawPath, const QString &path,
                                   const QString &name, int depth)
{
    CatalogueFolder folder;
    folder.rawPath = rawPath;
    folder.path = path;
    folder.name = name;
    folder.depth = depth;
    return folder;
}

// `tops` folders of `tops` subfolders of `tops` folders each, every one of
// these leaves holding `filesPerFolder` files named from a few German words,
// numbered through the whole tree; the start folder holds a few files too.
// Returns the totals handed to end().
inline CatalogueTotals feedSyntheticTree(CatalogueWriter &writer, int tops, int filesPerFolder)
{
    static const char *const words[] = {"Rechnung", "Foto", "Brief",   "Übersicht",
                                        "Notiz",    "Lied", "Vertrag", "Bericht"};
    static const char *const extensions[] = {".pdf", ".jpg", ".odt", ".txt", ".mp3"};
    qint64 number = 0;
    CatalogueTotals total;
    const auto files = [&](int count, CatalogueTotals &own) {
        for (int i = 0; i < count; ++i, ++number) {
            const QByteArray name = QByteArray(words[number % 8]) + ' ' +
                                    QByteArray::number(number).rightJustified(6, '0') +
                                    extensions[number % 5];
            FileEntry entry{name, (number * 7919) % 50'000'000,
                            localTime(2020 + int(number % 6), 1 + int(number % 12),
                                      1 + int(number % 28), int(number % 24), int(number % 60))};
            writer.file(entry.event());
            ++own.files;
            own.bytes += entry.size;
        }
    };
    const auto add = [](CatalogueTotals &into, const CatalogueTotals &all) {
        into.folders += all.folders + 1;
        into.files += all.files;
        into.bytes += all.bytes;
    };
    CatalogueStart start{"/synthetisch", QStringLiteral("/synthetisch"),
                         localTime(2026, 12, 16, 9, 0)};
    writer.begin(start);
    writer.enterFolder(folderEvent("", start.path, start.path, 0));
    CatalogueTotals rootOwn;
    files(3, rootOwn);
    CatalogueTotals rootAll = rootOwn;
    for (int a = 0; a < tops; ++a) {
        const QString aName = QStringLiteral("Ordner %1").arg(a);
        writer.enterFolder(folderEvent(aName.toUtf8(), aName, aName, 1));
        CatalogueTotals aAll;
        for (int b = 0; b < tops; ++b) {
            const QString bName = QStringLiteral("Jahr %1").arg(2000 + b);
            const QString bPath = aName + '/' + bName;
            writer.enterFolder(folderEvent(bPath.toUtf8(), bPath, bName, 2));
            CatalogueTotals bAll;
            for (int c = 0; c < tops; ++c) {
                const QString cName = QStringLiteral("Monat %1").arg(c + 1);
                const QString cPath = bPath + '/' + cName;
                writer.enterFolder(folderEvent(cPath.toUtf8(), cPath, cName, 3));
                CatalogueTotals cOwn;
                files(filesPerFolder, cOwn);
                writer.leaveFolder(cOwn, cOwn);
                add(bAll, cOwn);
            }
            writer.leaveFolder({}, bAll);
            add(aAll, bAll);
        }
        writer.leaveFolder({}, aAll);
        add(rootAll, aAll);
    }
    writer.leaveFolder(rootOwn, rootAll);
    total = rootAll;
    total.folders += 1;
    writer.end(total, Stop::None);
    return total;
}

} // namespace talvex
