// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrik {

// A German text of the game's screens and its translation, both in UTF-8.
struct Translation {
  std::string_view german;
  std::string_view text;
};

// The translations of one language, as built from its file po/CODE.po.
struct TranslationTable {
  std::string_view code;
  std::span<const Translation> entries;
};

// Every translation built into the program, in the order of the language codes.
std::span<const TranslationTable> builtInTranslations();
// The translations of the world editor's page, apart from the game's texts, in
// the same order: only the editor's program asks for them.
std::span<const TranslationTable> builtInEditorTranslations();

// A language the game's screens speak. German is the source: its texts are the
// German texts themselves; every other language looks each one up in its table.
class Language {
 public:
  constexpr explicit Language(std::string_view code, std::span<const Translation> entries = {})
      : code_(code), entries_(entries) {}
  std::string_view code() const { return code_; }
  // The text to show for a German text: its translation, or the German text
  // itself where the language has none.
  std::string_view text(std::string_view german) const;
  // The translation of a German text, or null where the language has none.
  const Translation* find(std::string_view german) const;
  std::span<const Translation> entries() const { return entries_; }

 private:
  std::string_view code_;
  std::span<const Translation> entries_;
};

// German, the language of the original game and the default.
const Language& germanLanguage();
// The language of a code ("de", "en", ...); null when the program has none of that code.
const Language* findLanguage(std::string_view code);
// The codes of every language the program has, German first.
std::vector<std::string> languageCodes();
// The codes for a message: "de, en".
std::string languageList();

}  // namespace tamrik
