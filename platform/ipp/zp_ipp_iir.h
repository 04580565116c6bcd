#pragma once
// Biquad IIR filtering of float data. Taps per section: B0, B1, B2, A0, A1, A2 with
// H(z) = (B0 + B1 z^-1 + B2 z^-2) / (A0 + A1 z^-1 + A2 z^-2); every tap is divided by A0, so
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]. Sections run in series. Each
// section keeps a direct-form-I history (x1, x2, y1, y2) that survives calls and tap changes. The
// 32f state holds float taps, the 64f state double taps; both compute and keep the history in
// double and write float.

#include "platform/ipp/zp_ipp_types.h"

struct IppsIIRState_32f;
struct IppsIIRState64f_32f;

// pDlyLine null starts from silence; otherwise it holds x1, x2, y1, y2 for each section.
// A0 = 0 gives ippStsDivByZeroErr and no state.
IppStatus ippsIIRInitAlloc_BiQuad_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int numBq,
                                      const Ipp32f* pDlyLine);
IppStatus ippsIIRInitAlloc64f_BiQuad_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq,
                                         const Ipp64f* pDlyLine);
// Replaces the taps (6 per section), keeping the history.
IppStatus ippsIIRSetTaps_32f(const Ipp32f* pTaps, IppsIIRState_32f* pState);
IppStatus ippsIIRSetTaps64f_32f(const Ipp64f* pTaps, IppsIIRState64f_32f* pState);
// Filters len samples; src and dst may be the same array.
IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState);
IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState);
IppStatus ippsIIR64f_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState64f_32f* pState);
IppStatus ippsIIR64f_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState);
IppStatus ippsIIRFree_32f(IppsIIRState_32f* pState);
IppStatus ippsIIRFree64f_32f(IppsIIRState64f_32f* pState);

// The layer's own additions, same arithmetic as above. ippsIIR with offset added to every output
// of every section in the same pass (the callers' denormal guard).
IppStatus ZpIppIIROffset_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState, Ipp32f offset);
IppStatus ZpIppIIROffset64f_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState64f_32f* pState, Ipp32f offset);
// One channel through count one-section states (all distinct) in series, two sections at a time
// pipelined in the two lanes of SSE2 registers: the same bits as ZpIppIIROffset64f_32f section
// after section; src may equal dst.
IppStatus ZpIppIIRCascade64f_32f(IppsIIRState64f_32f* const* pStates, int count, const Ipp32f* pSrc, Ipp32f* pDst,
                                 int len, Ipp32f offset);
// Two channels through count one-section states each (distinct states for left and right), left
// and right in the two lanes of SSE2 registers: section k of a channel reads what section k-1
// wrote, every output rounded to float and increased by offset. The same bits as
// ZpIppIIROffset64f_32f section after section on each channel; src may equal dst.
IppStatus ZpIppIIRStereo64f_32f(IppsIIRState64f_32f* const* pLeft, IppsIIRState64f_32f* const* pRight, int count,
                                const Ipp32f* pSrcLeft, const Ipp32f* pSrcRight, Ipp32f* pDstLeft, Ipp32f* pDstRight,
                                int len, Ipp32f offset);

// The history of every section, (x1, x2, y1, y2) each, 4 x sections values: what the next sample
// reads, to the bit (tests compare runs that must agree in double).
IppStatus ZpIppIIRGetHistory64f_32f(const IppsIIRState64f_32f* pState, Ipp64f* pHistory);
