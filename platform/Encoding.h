#pragma once
// Code page 1251, the encoding of the files the program writes for other programs to read (the
// protocol file, the temporary About file).

#include <QString>

#include <string>

//! Every character gives one byte: its own, or "?" when code page 1251 lacks it (an invisible
//! character and a lone surrogate included). Throws Exception when the system has no
//! windows-1251 converter.
std::string EncodeCp1251(const QString &text);

QString DecodeCp1251(const std::string &bytes);
