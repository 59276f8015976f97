#pragma once

class QWidget;

// Qt lays out a window's widgets only as the window is shown. This sets every widget of a window
// that is not shown yet where its layout puts it at the window's present size, from the window
// down, so that what a constructor reads (a picture's size, the width a caption is shortened to)
// and what is asked of a window before it is first shown are what the screen will show.
void layOutNow(QWidget *window);
