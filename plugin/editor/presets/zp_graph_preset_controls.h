#pragma once
// The preset controls of the graph windows (areas, step sequences, envelopes): a strip along the
// window's top with the "Presets", previous and next buttons over the window's preset store.

// Installs the graph windows' preset hook; once per process (again is harmless).
void ZpRegisterGraphPresetControls();
