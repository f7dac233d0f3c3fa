// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/language.h"

namespace tamrik {

namespace {

// German first, then one language per translation table.
const std::vector<Language>& languages() {
  // Built once, at the first call, and const from then on, so the references and pointers that
  // germanLanguage and findLanguage give out stay valid.
  static const std::vector<Language> all = [] {
    // German must be the first element, since germanLanguage takes front(). It gets no entries, so
    // each lookup in it falls back to the German text.
    std::vector<Language> v{Language("de")};
    for (const TranslationTable& t : builtInTranslations()) v.emplace_back(t.code, t.entries);
    return v;
  }();
  return all;
}

}  // namespace

const Translation* Language::find(std::string_view german) const {
  for (const Translation& t : entries_)
    if (t.german == german) return &t;
  return nullptr;
}

std::string_view Language::text(std::string_view german) const {
  const Translation* t = find(german);
  // An entry with an empty translation is treated like a missing one.
  return t && !t->text.empty() ? t->text : german;
}

const Language& germanLanguage() { return languages().front(); }

const Language* findLanguage(std::string_view code) {
  for (const Language& l : languages())
    if (l.code() == code) return &l;
  return nullptr;
}

std::vector<std::string> languageCodes() {
  std::vector<std::string> codes;
  for (const Language& l : languages()) codes.emplace_back(l.code());
  return codes;
}

std::string languageList() {
  std::string list;
  for (const std::string& c : languageCodes()) list += (list.empty() ? "" : ", ") + c;
  return list;
}

}  // namespace tamrik
