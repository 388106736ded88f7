// The classic look on Qt's side, for the platform's own widgets and painting.
#pragma once
#include "platform/draw/look.h"

class QColor;
class QString;

QColor ColorRefToQColor(COLORREF c);
COLORREF QColorToColorRef(const QColor& c);

// The installed face that stands in for a classic Windows face name
// ("MS Sans Serif" -> "Liberation Sans" ...); other names come back unchanged.
QString SubstituteFontFace(const QString& face);
