#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Documents hold one byte per character in Windows-1252, with CR LF line ends;
// the editor holds UTF-16 with "\n". These are the only two places where a text
// crosses between the two forms, and each crossing is a single pass.
namespace DocumentCodePage {

// Every byte value decodes, the five unassigned ones to the C1 control of the
// same number, so any file survives a round trip. CR LF, a lone CR and a lone
// LF each become one "\n".
QString toEditorText(QByteArrayView document);

// Every line break ("\n", and the paragraph and line separators an editor may
// hand back) becomes CR LF. A character with no code in the page becomes one
// "?", a character outside the Basic Multilingual Plane included.
QByteArray fromEditorText(QStringView editor);

// The code page alone, without touching line breaks.
QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

} // namespace DocumentCodePage
