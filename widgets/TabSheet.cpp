/*
 * Passes size changes on as the Resize signal, after the base class has handled them.
 */
#include "widgets/TabSheet.h"

TTabSheet::TTabSheet(QWidget *parent) : QWidget(parent)
{ }

void TTabSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resize();
}
