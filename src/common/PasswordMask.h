#pragma once
// Hides secrets in command text before it is logged.
#include <string>
#include <string_view>

class TiXmlNode;

namespace qxa {

// An element or attribute whose content or value is a secret: password, oldpass,
// newpass or pin, in any case.
bool IsSecretName(std::string_view name);

// For text the parser read into `document` without an error. The secrets the tree
// holds are the content of every element and the value of every attribute named
// password, oldpass, newpass or pin, in any case, anywhere; each becomes one "*" where
// the text holds it, and the rest of the text is kept byte for byte. The text is read
// the way the parser reads it and every secret found there is checked against the
// tree: where the two disagree, the text is masked as refused text is. Text beyond the
// point where the parser stopped reading (after the document, after a NUL) is masked
// as refused text too.
std::string MaskParsedText(std::string_view text, const TiXmlNode& document);

// For text the parser refused: everything after the first occurrence of a secret's
// name (password, oldpass, newpass, pin, in any case, not part of a longer name)
// becomes one "*".
std::string MaskUnparsedText(std::string_view text);

// Whether a secret's name occurs in the text as MaskUnparsedText looks for it. When
// none does, both masks give the text back unchanged, and it may be logged as it is.
bool HoldsSecretName(std::string_view text);

// Parses the text (within the parser's bounds) and masks it by one of the above.
void MaskPasswords(std::string& text);

}  // namespace qxa
