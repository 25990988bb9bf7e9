// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "PasswordStore.h"

#include <QSet>

namespace {

void checkKey(const QString& key)
{
    require(!key.contains(QLatin1Char('/')), "a key holds no \"/\"");
    require(!key.contains(QLatin1Char('\\')), "a key holds no \"\\\"");
    for (const QChar c : key)
        require(c.unicode() > 0x20 && c.unicode() < 0x7F, "a key is printable ASCII");
}

} // namespace

// Document paths from the input (UTF-8, and its variants that collide as raw
// settings keys): each gets a key that the settings cannot split or merge, the
// key gives the path back, and distinct paths never share a key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const qsizetype split = size == 0 ? 0 : data[0] % (input.size() + 1);
    const QString first = QString::fromUtf8(input.left(split));
    const QString second = QString::fromUtf8(input.mid(split));

    QString doubled = first;
    doubled.replace(QLatin1Char('/'), QStringLiteral("//"));
    const QString paths[] = {first,
                             second,
                             first + QLatin1Char('/'),
                             QLatin1Char('/') + first,
                             doubled,
                             first.toUpper(),
                             first.toLower(),
                             first + QLatin1Char('\\') + second,
                             first + QLatin1Char('/') + second};
    QSet<QString> distinctPaths;
    QSet<QString> distinctKeys;
    for (const QString& path : paths) {
        const QString key = PasswordStore::encodeKey(path);
        checkKey(key);
        require(PasswordStore::decodeKey(key) == path, "decodeKey inverts encodeKey");
        distinctPaths.insert(path);
        distinctKeys.insert(key);
    }
    require(distinctPaths.size() == distinctKeys.size(), "distinct paths have distinct keys");

    // A key edited by hand into anything at all still decodes without harm.
    PasswordStore::decodeKey(QString::fromUtf8(input));
    PasswordStore::decodeKey(QString::fromLatin1(input));
    return 0;
}
