#pragma once
// A small reader of rich text (RTF): enough for the About text and for what common word
// processors write. Paragraphs with their alignment, bold, italic, underline, strike-out, size,
// text and highlight colours, line breaks and tabs come through; pictures, objects, headers,
// style sheets and everything else the reader does not know are left out.

#include <QByteArray>

class QTextDocument;

//! Replaces the content of the document with the text of the RTF document. Bytes of text and
//! \'hh escapes are read in the document's code page (\ansicpg, 1252 when none is given) or in
//! the code page of the current font's \fcharset. Malformed input gives whatever text could be
//! read; it never fails.
void ReadRtf(const QByteArray &rtf, QTextDocument &document);
