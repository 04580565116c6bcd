#pragma once
// The XML element names of the scrolling and dividing controls: "scrollbar", "zoomer", "tabset",
// "splitter", "vector2deditor".
void ZpRegisterScrollControls();
