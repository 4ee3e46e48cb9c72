// Text: a UI graphic that draws a string in a font, sized and aligned inside its rectangle.
#pragma once

#include <string>

#include "engine/io/registered.h"
#include "engine/ui/graphic.h"

namespace tickle {

/// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  /// Font asset path; empty uses the engine's default font.
  const std::string& font() const { return font_; }
  void SetFont(std::string path) { font_ = std::move(path); }
  /// Size in canvas units (pixels at scale factor 1); values below 1 become 1.
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  /// Multiple of the font's line height between baselines.
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on) { supportRichText_ = on; }

  const char* TypeName() const override { return "Text"; }

 private:
  TICKLE_REGISTERED(Text);
  std::string text_;
  std::string font_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
  bool supportRichText_ = true;
};

}  // namespace tickle
