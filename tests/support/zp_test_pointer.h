#pragma once
// The real pointer of the test display, parked in the screen's far corner: test programs run side by
// side on one X display, and a pointer left over another program's window would draw its controls
// hovered in that program's goldens. Nothing to do where windows are headless.
void ZpParkTestPointer();
