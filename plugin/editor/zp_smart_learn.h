#pragma once
// Smart learn: while a multi-parameter records, every parameter the editor moves is linked to it
// with the interval of values it went through; stopping keeps the links that moved (and every link
// that was there before and was not touched). One process-wide lock serialises the link lists.

#include <cstdint>

class ZpControl;
class ZpMultiParameter;

// Starts recording. clear: every link after the first goes and the first becomes the placeholder,
// which is dropped at the stop unless it was moved. Under the plug-in's processing lock, then the
// multi-parameter lock, so the audio thread never sees a half-changed list.
void ZpStartLearning(ZpMultiParameter& mp, bool clear);
// Ends recording; keeps, enables and drops links by their recorded intervals. A multi-parameter
// always keeps one link (disabled when it moves nothing).
void ZpStopLearning(ZpMultiParameter& mp);
// The menu "Learn" / "Clear & Learn" for owner: 0 for Learn, 1 for Clear & Learn, -1 for none.
int32_t ZpChooseLearnMode(ZpControl* owner);
// A recording multi-parameter stops; otherwise the menu "Learn" / "Clear & Learn" for owner.
void ZpShowLearnMenu(ZpMultiParameter& mp, ZpControl* owner);
