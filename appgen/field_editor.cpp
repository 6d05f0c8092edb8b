#include "appgen/field_editor.h"

#include <array>
#include <string_view>

namespace zepa {
namespace {

constexpr std::uint8_t kFirstPrintable = key_char::kSpace;

// One call of EditField: the text, its field and the edit position. Every
// cursor move is relative to the cursor's current cell on its row.
struct FieldEdit {
  Pc m;
  Console& c;
  bool& insert_mode;
  std::string& text;
  int max_len;
  int pos = 1;  // 1-based; the cursor stands on field cell pos

  int Length() const { return static_cast<int>(text.size()); }
  void MoveCursorBy(int cells) { c.GotoXY(c.WhereX() + cells, c.WhereY()); }
  void WriteDots(int count) {
    c.WriteText(std::string(static_cast<std::size_t>(count), static_cast<char>(kFieldDot)));
  }
  std::string_view TailFromPos() const {
    return std::string_view(text).substr(static_cast<std::size_t>(pos - 1));
  }

  void Open() {
    if (Length() > max_len) text.resize(static_cast<std::size_t>(max_len));
    c.WriteText(text);
    WriteDots(max_len - Length());
    MoveCursorBy(-(max_len - Length()));
    pos = Length() + 1;
  }

  void Printable(std::uint8_t ch) {
    if (insert_mode) {
      if (Length() >= max_len) return;
      text.insert(text.begin() + (pos - 1), static_cast<char>(ch));
      c.WriteText(TailFromPos());
      MoveCursorBy(-(Length() - pos));
    } else {
      if (pos > max_len) return;
      c.WriteText(std::string_view(reinterpret_cast<const char*>(&ch), 1));
      if (pos > Length()) {
        text.push_back(static_cast<char>(ch));
      } else {
        text[static_cast<std::size_t>(pos - 1)] = static_cast<char>(ch);
      }
    }
    ++pos;
  }

  // After a removal at pos: the rest of the text and one dot over the cell
  // the old last character used, then back to cell pos.
  void RedrawTail() {
    c.WriteText(TailFromPos());
    WriteDots(1);
    MoveCursorBy(-(Length() - pos + 2));
  }

  void Backspace() {
    if (pos <= 1) return;
    MoveCursorBy(-1);
    --pos;
    text.erase(static_cast<std::size_t>(pos - 1), 1);
    RedrawTail();
  }

  void Clear() {
    if (Length() == 0) return;
    MoveCursorBy(-(pos - 1));
    WriteDots(Length());
    MoveCursorBy(-Length());
    pos = 1;
    text.clear();
  }

  void Home() {
    if (pos <= 1) return;
    MoveCursorBy(-(pos - 1));
    pos = 1;
  }
  void Left() {
    if (pos <= 1) return;
    MoveCursorBy(-1);
    --pos;
  }
  void Right() {
    if (pos > Length()) return;
    MoveCursorBy(1);
    ++pos;
  }
  void End() {
    if (pos > Length()) return;
    MoveCursorBy(Length() + 1 - pos);
    pos = Length() + 1;
  }
  void Insert() {
    if (insert_mode) {
      CursorBlock(m);
    } else {
      CursorUnderline(m);
    }
    insert_mode = !insert_mode;
  }
  void Delete() {
    if (pos > Length()) return;
    text.erase(static_cast<std::size_t>(pos - 1), 1);
    RedrawTail();
  }

  void Character(std::uint8_t code) {
    if (code >= kFirstPrintable) {
      Printable(code);
    } else if (code == key_char::kBackspace) {
      Backspace();
    } else if (code == key_char::kEsc) {
      Clear();
    }
  }

  void Extended(std::uint8_t scan_code) {
    struct Action {
      std::uint8_t scan_code;
      void (FieldEdit::*act)();
    };
    static constexpr std::array<Action, 6> kActions{{{scan::kHome, &FieldEdit::Home},
                                                     {scan::kLeft, &FieldEdit::Left},
                                                     {scan::kRight, &FieldEdit::Right},
                                                     {scan::kEnd, &FieldEdit::End},
                                                     {scan::kIns, &FieldEdit::Insert},
                                                     {scan::kDel, &FieldEdit::Delete}}};
    for (const Action& a : kActions) {
      if (a.scan_code == scan_code) (this->*a.act)();
    }
  }
};

}  // namespace

void CursorUnderline(Pc m) { m.video().SetCursorShape(cursor_shape::kUnderline); }
void CursorBlock(Pc m) { m.video().SetCursorShape(cursor_shape::kBlock); }

void EditField(Pc m, bool& insert_mode, std::string& text, int max_len) {
  FieldEdit edit{m, m.console(), insert_mode, text, max_len};
  edit.Open();
  for (;;) {
    const std::uint8_t code = edit.c.ReadKey();
    if (code == key_char::kEnter) break;
    // The 0 that opens an extended key is what the end test sees, so no
    // extended key ends the edit.
    if (code == 0) {
      edit.Extended(edit.c.ReadKey());
    } else {
      edit.Character(code);
    }
  }
  if (!insert_mode) CursorUnderline(m);
}

}  // namespace zepa
