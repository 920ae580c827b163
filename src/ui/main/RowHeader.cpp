#include "ui/main/RowHeader.h"

#ifdef BRISVANE_HAVE_QT_WIDGETS_PRIVATE
#include <QtWidgets/private/qheaderview_p.h>
#endif

namespace brisvane {

RowHeader::RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

#ifdef BRISVANE_HAVE_QT_WIDGETS_PRIVATE
// Qt exports no type information for its private classes, which the
// undefined-behaviour sanitizer's check of the cast below would need.
__attribute__((no_sanitize("vptr")))
#endif
void RowHeader::reserveRows(int rows) {
#ifdef BRISVANE_HAVE_QT_WIDGETS_PRIVATE
  // The row list is the header's own; public Qt has no way to size it.
  auto *d = static_cast<QHeaderViewPrivate *>(d_ptr.data());
  if (rows > d->sectionItems.capacity())
    d->sectionItems.reserve(rows);
#else
  (void)rows;
#endif
}

} // namespace brisvane
