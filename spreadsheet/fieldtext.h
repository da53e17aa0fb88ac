// How each field of a transactions text file is decoded to what the program
// hands out. Kept apart from the CSV parse; the codecs themselves are the
// text library's.
#pragma once

#include <string>
#include <string_view>

class TCodePageConverter;

// How one field's bytes were read.
enum class TFieldEncoding { Ascii, Utf8, Windows1252 };

// The encoding of one field: UTF-8 when its bytes are valid UTF-8, else
// Windows-1252. Decided for each field alone, so one stray byte in a
// description leaves every other field as it was written.
TFieldEncoding FieldEncoding(std::string_view bytes);

// Appends the field's text converted to `target`. `scratch` is reused
// between calls to spare an allocation per field.
void AppendFieldText(std::string& out, std::string_view bytes, const TCodePageConverter& target,
                     std::u16string& scratch);
