// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

// Documents hold one byte per character in Windows-1252; the editor holds
// UTF-16. These are the only two places where a text crosses between the two
// forms, and each crossing is a single pass (a piece of an editor text that
// holds a character the page lacks is looked through again, for marks).
//
// A document's bytes are never interpreted, line ends included: each of the
// three line ends a file may hold has a character of its own in editor text,
// so that every byte sequence comes back from the editor as it went in.
//
//   document      editor text
//   CR LF         "\n" (U+2029, the editor's paragraph break, is read as "\n")
//   LF alone      U+2028, the line separator
//   CR alone      "\r"
//
// No byte decodes to U+2028 or U+2029, so the table is one to one.
namespace DocumentCodePage {

// Every byte value decodes, the five unassigned ones to the C1 control of the
// same number, and line ends as in the table above: for every byte sequence,
// fromEditorText(toEditorText(bytes)) == bytes.
QString toEditorText(QByteArrayView document);

// Line breaks as in the table above: "\n" and U+2029 become CR LF, U+2028 a
// lone LF and "\r" a lone CR (so "\r\n" gives CR CR LF). A letter followed by
// a combining mark that the page has in one character is written as that
// character (see the sequences below). Any other character with no code in the
// page becomes one "?", a character outside the Basic Multilingual Plane
// included.
QByteArray fromEditorText(QStringView editor);

// The characters of an editor text that fromEditorText writes as "?" because
// the page has no code for them: how many (a surrogate pair counts once, as it
// gives one "?"; a mark written together with its letter is not one), and the
// first of them (a lone surrogate as itself).
struct Unkept {
    qsizetype count = 0;
    char32_t first = 0;
};
Unkept unkeptCharacters(QStringView editor);

// Character sequences. A text may hold a letter as the letter followed by a
// combining mark (e and U+0301 for é, as some keyboards, programs and file
// systems give it). The page has no combining marks (characters of a non-zero
// canonical combining class), but it has many letters with one, and writes a
// letter and its mark as that letter:
//
//   A sequence is a character that is not a mark followed by the marks after
//   it, MaxMarks of them at most; the marks after those, or at the start of a
//   text, make sequences of marks alone, MaxMarks at most each.
//   When the sequence starts with a letter that makes a character of the page
//   with one of its marks, the two are written as that character. The mark is
//   the first, in canonical order, that makes one and that no earlier mark of
//   the same combining class stands before: e, U+0301, U+0301 is é and a mark;
//   e, U+0323, U+0301 is é and U+0323. Every other mark is written as "?".
//
// fromEditorText and unkeptCharacters take the text they are given as whole
// sequences. A caller that has a text in pieces writes each piece up to
// openSequenceStart(piece) and puts the rest before the next piece, so that
// marks at the start of that piece still make one character with the letter
// before them; the last piece it writes whole. The pieces' bytes are then
// those of the whole text, and so are the characters they cannot keep.
inline constexpr qsizetype MaxMarks = 30;
// Where the last sequence of `text` starts, which the next piece of the text
// may still extend (a high surrogate at its end included, which may be the
// first half of a mark): never more than 2 * (MaxMarks + 1) + 1 units before
// its end, so that what a piece holds back stays small whatever the text.
qsizetype openSequenceStart(QStringView text);

// toEditorText of `document` about `slice` bytes at a time, never between the
// CR and the LF of a pair: `piece` is given the text of each slice and the
// number of bytes decoded so far. False, once `piece` returns false.
inline constexpr qsizetype DecodeSlice = qsizetype(1) << 20;
bool toEditorTextInPieces(QByteArrayView document,
                          const std::function<bool(QStringView text, qsizetype decoded)>& piece,
                          qsizetype slice = DecodeSlice);

// fromEditorText and unkeptCharacters of a text given a piece at a time, cut
// anywhere, by the rule above: each piece is written up to its open sequence,
// which waits for the next. The pieces' bytes, one after the other, are
// fromEditorText of the whole text, and unkept() is unkeptCharacters of it
// once finish() is called.
class EditorTextEncoder {
public:
    // Appends the bytes of `piece` to `out`, but for its last sequence.
    void encode(QStringView piece, QByteArray& out);
    // The end of the text: appends what still waits.
    void finish(QByteArray& out);
    Unkept unkept() const { return m_unkept; }

private:
    void append(QStringView text, QByteArray& out);

    QString m_waiting; // the open sequence of the pieces so far
    Unkept m_unkept;
};

// The code page alone, without touching line breaks. The program itself
// crosses only through toEditorText and fromEditorText; these are the oracle
// the tests and the fuzzer hold the kernels and the line-end table against.
QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// The conversions take text in blocks of 16 or 32 characters with the widest
// instructions the processor has, chosen when first used. Every kernel gives
// the same results; tests run each one the processor can.
enum class Kernel { Portable, Sse2, Avx2 };
bool kernelAvailable(Kernel kernel);
Kernel activeKernel();
// Returns false, and changes nothing, for a kernel the processor lacks.
bool useKernel(Kernel kernel);

} // namespace DocumentCodePage
