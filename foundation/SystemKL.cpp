/*
 * Fills the caption arrays declared in SystemKL.h from the unit's fixed English texts and picks
 * the light panel background from the display's colour depth. StartUp must run before any caption
 * is read, since the arrays hold empty strings until then. ShutDown empties them again. Both may
 * be called repeatedly, and each StartUp reloads every array and re-derives the colour.
 */
#include "foundation/SystemKL.h"

#include "foundation/Win32CL.h"

namespace mirvano {

String DocumentKindCaptions[5];
String DocumentKindShortCaptions[5];
String PaymentKindCaptions[4];
String PaymentKindShortCaptions[4];
String NoYesCaptions[2];
// Holds the RGB value from static initialisation, so it is usable before StartUp; StartUp sets it
// again.
TColor LightBackgroundColor = LightBackgroundRGB;

namespace {

// The unit's resource texts.
const char* const kDocumentKind[5] = {"Invoice", "Reservation", "Arrival", "Departure", "Transaction"};
const char* const kDocumentKindShort[5] = {"Inv", "Res", "Arr", "Dep", "Tr"};
const char* const kPaymentKind[4] = {"Payment", "Invoice", "Reservation", "Folio"};
const char* const kPaymentKindShort[4] = {"P", "Inv", "Res", "F"};
const char* const kNoYes[2] = {"No", "Yes"};

// The shared N forces each target array and its source table to have the same length, so a size
// mismatch fails to compile rather than leaving captions unset.
template <std::size_t N>
void Load(String (&target)[N], const char* const (&source)[N]) {
  for (std::size_t i = 0; i < N; ++i) target[i] = source[i];
}

// Empties each string but keeps the array's length.
template <std::size_t N>
void Release(String (&target)[N]) {
  for (String& s : target) s.clear();
}

}  // namespace

namespace SystemKL {

void StartUp() {
  Load(DocumentKindCaptions, kDocumentKind);
  Load(DocumentKindShortCaptions, kDocumentKindShort);
  Load(PaymentKindCaptions, kPaymentKind);
  Load(PaymentKindShortCaptions, kPaymentKindShort);
  Load(NoYesCaptions, kNoYes);
  // Resets to the RGB value before the depth check. Without it, a start-up on an 8-bit display
  // would leave cl3DLight in place for every later start-up.
  LightBackgroundColor = LightBackgroundRGB;
  // The bound is inclusive: depths 4 and 8 give cl3DLight, and 16 keeps the RGB value.
  if (TWin32CL::GetColorDepth() <= 8) LightBackgroundColor = cl3DLight;
}

void ShutDown() {
  Release(DocumentKindCaptions);
  Release(DocumentKindShortCaptions);
  Release(PaymentKindCaptions);
  Release(PaymentKindShortCaptions);
  Release(NoYesCaptions);
}

}  // namespace SystemKL

}  // namespace mirvano
