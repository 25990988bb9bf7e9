#include "DocumentFiles.h"

#include "Module1.h"

#include <QFile>
#include <QSaveFile>

namespace DocumentFiles {
namespace {

ReadResult readWhole(const QString& path)
{
    ReadResult result;
    result.error.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error.reason = file.errorString();
        return result;
    }
    // readAll on a regular file sizes its buffer once from the file's length.
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error.reason = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

ReadResult readUnscrambled(const QString& path)
{
    ReadResult result = readWhole(path);
    if (result.ok)
        result.bytes = Module1::CryptText(std::move(result.bytes));
    return result;
}

bool dropStoredLineEnd(QByteArray& unscrambled)
{
    if (unscrambled.size() < 2)
        return false;
    unscrambled.chop(2);
    return true;
}

ReadResult readSecuredDocument(const QString& path)
{
    ReadResult result = readUnscrambled(path);
    if (result.ok && !dropStoredLineEnd(result.bytes)) {
        result.ok = false;
        result.bytes.clear();
        result.error.kind = FileError::Kind::TooShort;
    }
    return result;
}

WriteResult writeSecuredDocument(const QString& path, QByteArray text)
{
    WriteResult result;
    result.error.path = path;
    QByteArray bytes = Module1::CryptText(std::move(text));
    bytes.append("\r\n", 2);

    // Written beside the target and renamed over it, so an interrupted or failed
    // save leaves the previous document whole. A writable file in a directory
    // we cannot create files in is still saved, directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error.reason = file.errorString();
        return result;
    }
    if (file.write(bytes) != bytes.size()) {
        result.error.reason = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error.reason = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

ReadResult readPlainDocument(const QString& path)
{
    return readWhole(path);
}

} // namespace DocumentFiles
