#pragma once
// The XML element names of the standard controls. The window layer's loader knows only the
// layouts and values; this layer adds its controls once, before the first description is loaded.

// Registers every standard control's element name with ZpControl::ZpXmlLoader (once per process;
// later calls return at once).
void ZpRegisterStandardControls();
