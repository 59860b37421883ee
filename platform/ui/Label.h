/*
 * Holds a text and the way it is to be shown: font, colour, alignment, line count, line breaking
 * and shrinking. The setters only store their value; they measure nothing and ask for no redraw. A
 * layout file can set the same fields through layoutAttributes(), whose setters bypass these
 * methods.
 */
#pragma once

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace orvella {

enum class TextAlignment { Left, Center, Right };
enum class LineBreak { WordWrap, CharWrap, Clip, TruncateTail, TruncateMiddle };

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return m_text; }
  void setText(const std::string& text) { m_text = text; }
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color) { m_textColor = color; }
  TextAlignment alignment() const { return m_alignment; }
  void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
  // 0: as many lines as the text needs.
  int numberOfLines() const { return m_lines; }
  void setNumberOfLines(int lines) { m_lines = lines; }
  LineBreak lineBreak() const { return m_lineBreak; }
  // The label's own layout attributes don't include this one, so code has to call it to change the
  // default.
  void setLineBreak(LineBreak mode) { m_lineBreak = mode; }
  bool adjustsFontSizeToFitWidth() const { return m_shrink; }
  void setAdjustsFontSizeToFitWidth(bool shrink) { m_shrink = shrink; }

  const AttributeTable& layoutAttributes() const override;

 private:
  std::string m_text;
  Font m_font = Font::system(17);
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  // With the TruncateTail default below, an untouched label asks for one line cut at its end.
  int m_lines = 1;
  LineBreak m_lineBreak = LineBreak::TruncateTail;
  bool m_shrink = false;
};

// Shared by every kind that shows text: "text", "font", "color", "align" attributes.
bool parseAlignment(const std::string& value, TextAlignment& alignment);

}  // namespace orvella
