#pragma once

#include <QByteArray>
#include <QString>

// Why a document file could not be read or written: the path as the caller gave
// it and the system's own reason. The caller decides what the user sees.
struct FileError {
    enum class Kind { System, TooShort };
    Kind kind = Kind::System;
    QString path;
    QString reason; // the system's errorString(), for Kind::System
};

struct ReadResult {
    bool ok = false;
    QByteArray bytes;
    FileError error;
};

struct WriteResult {
    bool ok = false;
    FileError error;
};
