// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "files/input_file.h"
#include "pc/shown_bytes.h"
#include "files/output_file.h"
#include "text/language.h"

namespace tamrik {

namespace {

namespace fs = std::filesystem;

// Reads "setting = value" text into checked settings and writes single changes back while leaving
// the other lines as they were. SettingsFile::read() splits the text, lets apply() check each
// value and keeps every line with its ending, so that set() can alter one line and text() can give
// back the rest byte for byte. findSettings() decides whether a path gives settings, defaults or a
// refusal. keepSettings() follows the links, locks the folder, follows them again and only then
// reads, changes and replaces the file, so that two programs taking the lock do not undo each
// other's changes.
constexpr int kMinWidth = 160, kMinHeight = 120, kMaxSide = 16384;

// Strips blanks and tabs only. The result is a view into the caller's text and lives no longer
// than it; text of nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = s.find_last_not_of(" \t");
  return s.substr(start, end - start + 1);
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The number must fill the whole text: "12" is taken, while "12x" stops before its end, and " 12",
// "+12" and a number too large for T fail in from_chars.
template <typename T>
bool parseWhole(std::string_view s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The names of a list: separated by blanks, commas or both.
std::vector<std::string> namesOf(std::string_view value) {
  std::vector<std::string> names;
  std::string name;
  for (char c : value) {
    if (c == ',' || c == ' ' || c == '\t') {
      // An empty name is never stored, so the comma and the blank in "up, w" separate two names
      // and not three.
      if (!name.empty()) names.push_back(lower(name));
      name.clear();
    } else {
      name += c;
    }
  }
  // The last name has no separator after it to store it.
  if (!name.empty()) names.push_back(lower(name));
  return names;
}

// A name of a file as a message shows it: its bytes escaped where not plain.
std::string shown(std::string_view s) { return "'" + shownBytes(s) + "'"; }

// Compares exactly, so the name must already be in lower case, as read() makes it. Null when no
// action has the name.
const GameActionInfo* actionNamed(std::string_view name) {
  for (const GameActionInfo& a : gameActions())
    if (a.name == name) return &a;
  return nullptr;
}

// Reads one setting into `s`; the reason when the value is not one it takes.
// A "~" in a value stands for the home directory of `env`.
std::string apply(Settings& s, const std::string& key, std::string_view value, const Environment& env) {
  // Each branch checks the value in full before it stores anything, so a refused value leaves the
  // setting as an earlier line or the default had it. An empty result means the value was taken.
  if (key == "scale") {
    int n = 0;
    if (!parseWhole(value, n) || n < 1 || n > 16) return "scale needs a whole number from 1 to 16, not " + shown(value);
    s.scale = n;
    return "";
  }
  if (key == "window-size") {
    // An empty size is valid and stored as 0 x 0, which stands for no size kept.
    if (value.empty()) {
      s.windowWidth = s.windowHeight = 0;
      return "";
    }
    // Splits at the first x and trims both halves, so "960 x 720" is read as 960 and 720; in
    // "960x720x2" the second half is "720x2", which is no whole number, and the value is refused.
    const std::size_t x = value.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string_view::npos || !parseWhole(trim(value.substr(0, x)), w) ||
        !parseWhole(trim(value.substr(x + 1)), h) || w < kMinWidth || h < kMinHeight || w > kMaxSide ||
        h > kMaxSide)
      return "window-size needs WIDTHxHEIGHT from 160x120 to 16384x16384, such as 960x720, not " + shown(value);
    s.windowWidth = w;
    s.windowHeight = h;
    return "";
  }
  if (key == "fullscreen" || key == "window-maximized") {
    // Both switches take the same words, so the key only chooses which flag they set.
    bool& flag = key == "fullscreen" ? s.fullscreen : s.windowMaximized;
    const std::string v = lower(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1") flag = true;
    else if (v == "no" || v == "false" || v == "off" || v == "0") flag = false;
    else return key + " needs yes or no, not " + shown(value);
    return "";
  }
  if (key == "language") {
    const std::string v = lower(value);
    if (!findLanguage(v)) return "language needs one of " + languageList() + ", not " + shown(value);
    s.language = v;
    return "";
  }
  if (key == "save-dir") {
    if (value.empty()) {
      s.saveDir.clear();
    } else if (value == "~" || value.substr(0, 2) == "~/") {
      // Only "~" and "~/..." ask for the home directory; "~name" matches neither this branch nor
      // the next and is refused.
      const std::optional<std::string> home = homeDirectory(env);
      if (!home) return "save-dir: there is no home directory for ~ to stand for";
      // Leaves out the "~" but keeps the slash: with the home /home/p, "~/saves" becomes
      // /home/p/saves, and "~" alone becomes /home/p.
      s.saveDir = *home + std::string(value.substr(1));
    } else if (value[0] == '/') {
      s.saveDir = std::string(value);
    } else {
      return "save-dir needs a folder that begins with / or ~/, not " + shown(value);
    }
    return "";
  }
  if (key.rfind("key.", 0) == 0 || key.rfind("pad.", 0) == 0) {
    // Both prefixes are four characters long, so what follows them is the action's name.
    const GameActionInfo* action = actionNamed(std::string_view(key).substr(4));
    if (!action) {
      std::string actions;
      for (const GameActionInfo& a : gameActions()) actions += (actions.empty() ? "" : ", ") + std::string(a.name);
      return "unknown action in " + shown(key) + ": the actions are " + actions;
    }
    const std::vector<std::string> names = namesOf(value);
    // The prefix is already known to be "key." or "pad.", so its first letter tells them apart.
    if (key[0] == 'k') {
      // An action must keep at least one key, while an empty list of buttons is accepted and
      // leaves the action without any.
      if (names.empty()) return key + " needs at least one key";
      std::vector<PhysicalKey> keys;
      for (const std::string& n : names) {
        const auto k = physicalKeyNamed(n);
        if (!k) return key + ": no key is called " + shown(n) + " (tamrik --write-config - lists the names)";
        if (isPortKey(*k)) return key + ": " + n + " belongs to the window and cannot be set";
        // A name given twice counts once, at its first place: "up, w, up" gives up and w.
        if (std::find(keys.begin(), keys.end(), *k) == keys.end()) keys.push_back(*k);
      }
      // Reached only when every name was good; one bad name leaves all the keys of the action as
      // they were.
      s.bindings.setKeys(action->action, std::move(keys));
    } else {
      std::vector<std::string> buttons;
      for (const std::string& n : names) {
        if (!isPadButtonName(n))
          return key + ": no controller button is called " + shown(n) + " (tamrik --write-config - lists the names)";
        if (std::find(buttons.begin(), buttons.end(), n) == buttons.end()) buttons.push_back(n);
      }
      s.bindings.setButtons(action->action, std::move(buttons));
    }
    return "";
  }
  // read() recognizes an unknown setting by how this message begins, so the two wordings must
  // change together.
  return "unknown setting " + shown(key);
}

}  // namespace

SettingsFile SettingsFile::read(std::string_view text, const Environment& env) {
  SettingsFile f;
  f.env_ = env;
  std::map<std::string, int> setOn;  // the line that last set each setting
  int number = 0;
  while (!text.empty()) {
    ++number;
    Line line;
    // Without a newline `nl` is npos and the rest of the text is the line. "a\nb" gives two lines,
    // the second with an empty end, and a newline at the very end starts no further line.
    const std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    line.end = nl == std::string_view::npos ? "" : "\n";
    // The CR goes into the line's end, so it never becomes part of a value and text() still gives
    // it back.
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      line.end = "\r" + line.end;
    }
    line.text = std::string(raw);
    // Some editors begin a file with a byte order mark; it stays, unread.
    if (number == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    const std::string_view content = trim(raw);
    if (!content.empty() && content[0] != '#') {
      // Only the first "=" divides the line, so a folder such as /a=b can be a value.
      const std::size_t eq = content.find('=');
      if (eq == std::string_view::npos) {
        ++f.otherLines_;
        f.problems_.push_back({number, "not a setting: a line is \"setting = value\" or a # comment"});
      } else {
        const std::string key = lower(trim(content.substr(0, eq)));
        const std::string error = apply(f.settings_, key, trim(content.substr(eq + 1)), f.env_);
        // A known setting with a bad value still gets its key, so that set() can later replace
        // that value in place. So does a "key." or "pad." line with an unknown action.
        if (error.rfind("unknown setting", 0) != 0) line.key = key;
        ++(line.key.empty() ? f.otherLines_ : f.settingLines_);
        if (!error.empty()) {
          f.problems_.push_back({number, error + "; left out"});
        } else {
          if (const auto it = setOn.find(key); it != setOn.end())
            f.problems_.push_back({number, key + " is set again here; line " + std::to_string(it->second) +
                                               " no longer counts"});
          setOn[key] = number;
        }
      }
    }
    // Comments, blank lines and lines that are no settings are kept too, with an empty key that
    // matches no setting.
    f.lines_.push_back(std::move(line));
  }
  return f;
}

// `key` must be in lower case, since it is compared with the keys read() stored.
void SettingsFile::set(std::string_view key, std::string_view value) {
  (void)apply(settings_, std::string(key), value, env_);
  // Searches from the end because the last line of a setting is the one that counts; earlier lines
  // of the same setting stay as they are.
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (it->key != key) continue;
    std::string& t = it->text;
    // Always found: read() gives a key only to a line with "=", and the lines added below contain
    // one.
    const std::size_t eq = t.find('=');
    std::size_t valueAt = t.find_first_not_of(" \t", eq + 1);
    // Keeps the blanks before the old value, so "scale =   3" becomes "scale =   4"; where there
    // was no value, one blank is put in. An empty new value cuts the line right after the "=".
    std::string gap = valueAt == std::string::npos ? " " : t.substr(eq + 1, valueAt - eq - 1);
    t = t.substr(0, eq + 1) + (value.empty() ? "" : gap + std::string(value));
    return;
  }
  // A new line ends as the first line of the file does, so a file with CRLF endings gets another
  // CRLF.
  const std::string end = !lines_.empty() && lines_.front().end == "\r\n" ? "\r\n" : "\n";
  // The last line ends before the new one (a lone CR ends no line).
  if (!lines_.empty() && (lines_.back().end.empty() || lines_.back().end.back() != '\n'))
    lines_.back().end += lines_.back().end.empty() ? end : "\n";
  // Stored with its key, so a second set() of the same setting changes this line and adds no
  // other.
  lines_.push_back({std::string(key) + " =" + (value.empty() ? "" : " " + std::string(value)), end, std::string(key)});
}

// Gives back the exact bytes read() was given as long as set() was not called; keepLocked() relies
// on this to see whether anything changed.
std::string SettingsFile::text() const {
  std::string t;
  for (const Line& l : lines_) t += l.text + l.end;
  return t;
}

namespace {

// Without buttons the line ends right after the "=", a form that apply() reads as no buttons.
std::string padLine(const GameActionInfo& a, const KeyBindings& b) {
  const std::string buttons = buttonNamesText(b.buttons(a.action));
  return "pad." + std::string(a.name) + " =" + (buttons.empty() ? "" : " " + buttons) + "\n";
}

}  // namespace

// All the keys come first, then all the buttons, one line for each action in the form that apply()
// reads.
std::string bindingsText(const KeyBindings& bindings) {
  std::string t;
  for (const GameActionInfo& a : gameActions())
    t += "key." + std::string(a.name) + " = " + keyNamesText(bindings.keys(a.action)) + "\n";
  for (const GameActionInfo& a : gameActions()) t += padLine(a, bindings);
  return t;
}

// More than a template: findSettings() reads this text when there is no file, and keepLocked()
// starts a new file from it. A value changed here therefore also changes what a player without a
// file gets, and each line must be one that read() accepts.
std::string defaultSettingsText() {
  std::string t =
      "# Tamrik's settings, read when the game starts in a window.\n"
      "# Each line is \"setting = value\"; a line that begins with # is a comment.\n"
      "# Options on the command line count before what is set here. The game\n"
      "# writes back the full screen, the window size and whether the window is\n"
      "# maximized as chosen while playing and the language given with\n"
      "# --language, and keeps the rest of the file as it is.\n"
      "\n"
      "# The window: SCALE times 320 x 240 pixels, 1 to 16.\n"
      "scale = 3\n"
      "# The window's size in pixels as it was last left, WIDTHxHEIGHT; where it\n"
      "# is set it counts instead of the scale (not where --scale is given).\n"
      "window-size =\n"
      "# Whether the window was last left maximized: yes or no (not where --scale\n"
      "# is given). The window size above is its size out of the maximized state.\n"
      "window-maximized = no\n"
      "# Start in full screen: yes or no. Alt+Enter and F11 switch while playing.\n"
      "fullscreen = no\n"
      "# The language of the game's texts: " +
      languageList() +
      ".\n"
      "language = de\n"
      "# Where the saved games (Spiel.T11 to Spiel.T13) and screenshots are kept:\n"
      "# a folder that begins with / or ~/. Empty: ~/.local/share/tamrik/, or\n"
      "# tamrik/ in $XDG_DATA_HOME.\n"
      "save-dir =\n"
      "\n"
      "# The keys of each action during play, one or more, named by their place\n"
      "# on a US keyboard (on a German keyboard z is the key labelled Y):\n"
      "#   a to z, 0 to 9, minus, equals, lbracket, rbracket, semicolon,\n"
      "#   apostrophe, grave, backslash, comma, period, slash, less, space,\n"
      "#   enter, backspace, tab, esc, lshift, rshift, lctrl, rctrl, lalt, ralt,\n"
      "#   capslock, numlock, scrolllock, f1 to f10, up, down, left, right, home,\n"
      "#   end, pgup, pgdn, ins, del, kp0 to kp9, kpplus, kpminus, kpmultiply,\n"
      "#   kpdivide, kpperiod, kpenter.\n"
      "# F11, F12 and Alt+Enter belong to the window. The menus, the question and\n"
      "# the slot screens keep their own keys.\n";
  // The keys and buttons come from freshly made bindings, so the text follows the built-in ones
  // without a second list to maintain.
  const KeyBindings defaults;
  for (const GameActionInfo& a : gameActions())
    t += "# " + std::string(a.what) + "\n" + "key." + std::string(a.name) + " = " + keyNamesText(defaults.keys(a.action)) + "\n";
  t +=
      "\n"
      "# The buttons of a game controller for each action, none or more:\n"
      "#   a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder,\n"
      "#   rightshoulder, dpup, dpdown, dpleft, dpright, misc1, paddle1 to\n"
      "#   paddle4, touchpad.\n"
      "# The left stick leans as the arrows do.\n";
  for (const GameActionInfo& a : gameActions()) t += padLine(a, defaults);
  return t;
}

// Gives nullopt when no folder for settings can be found, so the caller must be ready to do
// without a file.
std::optional<std::string> settingsPath(const Environment& env) {
  const std::optional<std::string> folder = folderFor(HomeUse::Settings, env);
  if (!folder) return std::nullopt;
  return (fs::path(*folder) / "tamrik.conf").string();
}

namespace {

// The kernel's limit on the symbolic links it follows for one path.
constexpr int kMaxLinks = 40;

// What a file that is not a regular file is, as a message names it.
std::string kindOf(mode_t mode) {
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

// "P is" or, where P is a link, "P leads to T, which is".
std::string thePath(const std::string& path, const std::string& target) {
  return target == path ? path + " is" : path + " leads to " + target + ", which is";
}

// Reads errno, so it must be called before anything else can change it after the failed call.
std::string reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The folder a file is in, as a path that opens it.
std::string folderOf(const std::string& file) {
  // A bare file name has no parent, and an empty path cannot be opened, so "." stands for the
  // current folder.
  const fs::path p(file);
  return p.has_parent_path() ? p.parent_path().string() : ".";
}

// The lock of a folder, held until it is destroyed (flock on the folder
// itself, so the lock leaves no file of its own behind).
class FolderLock {
 public:
  FolderLock() = default;
  // A copy would close the same descriptor a second time.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    // Closing the descriptor gives up the lock with it.
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits a few seconds at most for another game to put its file in place. A
  // folder that takes no lock (one that cannot be read, a file system without
  // locks) is written without.
  bool take(const std::string& dir, std::string& error) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // True means go ahead, not that the lock is held.
    if (fd_ < 0) return true;
    // The steady clock keeps the wait at five seconds even if the system time is set meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      // Asks without blocking and tries again every 5 ms, because a blocking flock() could wait
      // past the time limit.
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno == EINTR) continue;
      // Only EWOULDBLOCK means that someone else holds the lock; other errors mean that this
      // folder takes none.
      if (errno != EWOULDBLOCK) return true;
      if (std::chrono::steady_clock::now() >= until) {
        error = "another program keeps " + dir + " locked";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  int fd_ = -1;
};

// Closes the descriptor however a read ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    // A failed open leaves -1 here, which needs no closing.
    if (fd >= 0) ::close(fd);
  }
};

// Writes back into `target`, the file at the end of the links, whose folder
// is locked.
bool keepLocked(const std::string& target, const std::vector<SettingChange>& changes, std::string& error,
                const Environment& env) {
  // Where no file exists yet, the changes go into the full default text, so the first file written
  // has all the settings and their explanations.
  std::string text = defaultSettingsText();
  unsigned mode = 0644;
  struct stat st {};
  // lstat, because `target` should already be the end of the links: a link that has appeared there
  // since is reported below and not followed.
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  // Only ENOENT counts as no file. Taking another error, such as a folder that may not be
  // searched, for a missing file would put the defaults over settings that exist.
  if (!exists && errno != ENOENT) {
    error = reason("cannot read", target);
    return false;
  }
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      error = target + " is " + kindOf(st.st_mode) + ", not a file, and stays as it is";
      return false;
    }
    // The replacement is a new file owned by this process, so writing it would take the file away
    // from its owner.
    if (st.st_uid != ::geteuid()) {
      error = target + " belongs to another user (uid " + std::to_string(st.st_uid) + ") and stays as it is";
      return false;
    }
    // Root may write any file: the file's own mode says whether the player
    // wants it kept as it is.
    if ((st.st_mode & S_IWUSR) == 0) {
      error = target + " is read-only and stays as it is";
      return false;
    }
    // Without waiting: whatever stands there now, a FIFO among them, is
    // looked at before it is read.
    Descriptor in{::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    struct stat now {};
    if (in.fd < 0 || ::fstat(in.fd, &now) != 0) {
      error = reason("cannot read", target);
      return false;
    }
    // The owner and the mode were checked on what lstat saw; the same device and inode show that
    // the opened file is that one and not another put at its name in between.
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      error = target + " was replaced while it was read, and stays as it is";
      return false;
    }
    // Reads through the descriptor just checked, not by name again, which could lead to another
    // file by now.
    std::optional<std::string> read = readOpenFile(in.fd, target, kMaxSettingsBytes, error);
    if (!read) return false;
    text = std::move(*read);
    mode = st.st_mode & 0777;  // the file keeps its permissions (a player may keep it private)
  }
  SettingsFile file = SettingsFile::read(text, env);
  // Comes before set(), which would otherwise append settings to a file that holds something else.
  if (!file.readsAsSettings()) {
    error = "no line of " + target + " is a setting; it stays as it is";
    return false;
  }
  for (const auto& [key, value] : changes) file.set(key, value);
  const std::string changed = file.text();
  // A file that already says all this is not written again; a missing one is written even if the
  // changes leave the default text as it is.
  if (exists && changed == text) return true;
  removeAbandonedNewFiles(folderOf(target), fs::path(target).filename().string());
  OutputFile out;
  // replaceOnly makes open() put a new file at the name even if a device or a FIFO stands there by
  // now, and the last `true` flushes it to the disk before the rename. If a step fails, the later
  // ones are skipped and the destructor removes the new file.
  return out.open(target, error, mode, true) && out.write(changed, error) && out.commit(error, true);
}

// Makes the folder of `file` where it is missing.
bool makeFolderOf(const std::string& file, std::string& error) {
  const fs::path p(file);
  // A bare name lies in the current folder, which needs no making.
  if (!p.has_parent_path()) return true;
  std::error_code ec;
  // A folder that is already there is no error.
  fs::create_directories(p.parent_path(), ec);
  if (ec) {
    error = "cannot make the folder " + p.parent_path().string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

// Follows the links one at a time instead of resolving the whole path, because the file at their
// end need not exist: a link to a missing file gives the path at which to create it.
std::optional<std::string> linkedFile(const std::string& path, std::string& error) {
  fs::path target = path;
  for (int links = 0;; ++links) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    // A missing file, or one whose type cannot be told, also ends here and is returned as it is;
    // the caller meets the error when it uses the path.
    if (status.type() != fs::file_type::symlink) return target.string();
    // Forty links are followed and the next is refused, which also ends a ring such as a to b to
    // a.
    if (links == kMaxLinks) {
      error = path + ": more than " + std::to_string(kMaxLinks) + " symbolic links lead to the file";
      return std::nullopt;
    }
    // May be relative: if /h/tamrik.conf leads to dots/t.conf, the next target is /h/dots/t.conf.
    const fs::path to = fs::read_symlink(target, ec);
    if (ec) {
      error = "cannot read the link " + target.string() + ": " + ec.message();
      return std::nullopt;
    }
    // A relative link counts from its own folder.
    target = to.is_absolute() ? to : target.parent_path() / to;
  }
}

FoundSettings findSettings(const std::string& path, const Environment& env) {
  FoundSettings found;
  const std::string defaults = "; playing with the default settings";
  // Sets only the source and the message, so `found.file` stays as it was constructed.
  auto refuse = [&](std::string message) {
    found.source = FoundSettings::Source::Refused;
    found.message = std::move(message);
    return found;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Saved because the lstat below may change errno before the message is made.
    const int why = errno;
    struct stat link {};
    // stat gives ENOENT for a link to nothing as well. Only when lstat finds nothing either is
    // there no file; a dangling link is refused with a message.
    if (why == ENOENT && ::lstat(path.c_str(), &link) != 0) {
      found.source = FoundSettings::Source::NoFile;
      found.file = SettingsFile::read(defaultSettingsText(), env);
      return found;
    }
    return refuse("cannot read " + path + ": " + std::strerror(why) + defaults);
  }
  if (!S_ISREG(st.st_mode)) {
    // Named as the end of its links: "tamrik.conf leads to /dev/null".
    std::string ignored;
    // Only for the message, so where the links cannot be followed the path itself will do.
    const std::string target = linkedFile(path, ignored).value_or(path);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      // A source of its own, apart from a refusal: a path that leads to /dev/null means playing
      // without reading or keeping settings.
      found.source = FoundSettings::Source::Device;
      found.message = thePath(path, target) + " a device: settings are neither read nor kept";
      return found;
    }
    return refuse(thePath(path, target) + " " + kindOf(st.st_mode) + ", not a file" + defaults);
  }
  // Without waiting, in case it is a FIFO by now.
  Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  // Fills `st` anew from the opened file, so the test below holds for what is about to be read and
  // not for what had the name earlier.
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0) return refuse(reason("cannot read", path) + defaults);
  if (!S_ISREG(st.st_mode)) return refuse(path + " is " + kindOf(st.st_mode) + ", not a file" + defaults);
  std::string error;
  std::optional<std::string> text = readOpenFile(in.fd, path, kMaxSettingsBytes, error);
  if (!text) return refuse(error + defaults);
  found.source = FoundSettings::Source::File;
  found.file = SettingsFile::read(*text, env);
  return found;
}

bool writeSettingsFile(const std::string& path, std::string_view text, std::string& error) {
  // A failure of either step has already put its reason in `error`. The folder made is the one at
  // the end of the links, where the new file goes.
  const std::optional<std::string> target = linkedFile(path, error);
  if (!target || !makeFolderOf(*target, error)) return false;
  // The file keeps its permissions (a player may keep it private).
  unsigned mode = 0644;
  struct stat st {};
  // When nothing is found there, the file is new and gets 0644, less the umask.
  if (::lstat(target->c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      error = *target + " is " + kindOf(st.st_mode) + ", not a file, and stays as it is";
      return false;
    }
    mode = st.st_mode & 0777;
  }
  OutputFile out;
  // Written to the end of the links, so a link at `path` stays a link; replacing `path` itself
  // would put a plain file in its place.
  return out.open(*target, error, mode, true) && out.write(text, error) && out.commit(error, true);
}

bool keepSettings(const std::string& path, const std::vector<SettingChange>& changes, std::string& error,
                  const Environment& env) {
  std::optional<std::string> target = linkedFile(path, error);
  // Goes round again only when the links have moved to another folder; a null target ends the loop
  // with linkedFile()'s reason in `error`.
  for (int attempt = 0; target; ++attempt) {
    if (!makeFolderOf(*target, error)) return false;
    const std::string dir = folderOf(*target);
    // Made anew in each round, so the lock of the old folder is given up before the next one is
    // taken and two are never held at once.
    FolderLock lock;
    if (!lock.take(dir, error)) return false;
    // Under the lock, where the links lead now: another program may have
    // changed them meanwhile.
    const std::optional<std::string> now = linkedFile(path, error);
    // The lock covers the folder, so a link that now leads to another file in it is still covered;
    // only another folder needs another lock.
    if (now && folderOf(*now) == dir) return keepLocked(*now, changes, error, env);
    // Attempts 0 to 3 make four tries in all.
    if (now && attempt == 3) {
      error = "the links to " + path + " keep changing";
      return false;
    }
    target = now;
  }
  return false;
}

// The form that apply() reads for window-size: 960 and 720 give "960x720".
std::string windowSizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace tamrik
