// The tip box's and the tip arrows' measures, which the content draws and its checks hold the texts and the
// arrows to.
#pragma once

// The box's body, centred on the box sprite's origin, and where its text, OK and show-tips box sit in it.
constexpr int TipBoxW = 480, TipBoxH = 196;
constexpr float TipTextY = -34;
constexpr float TipButtonsY = 60;
constexpr float TipOkX = 0, TipCheckX = -190;
constexpr int TipOkW = 120, TipOkH = 44;
// A tip's text stays inside this part of the body: clear of the rim, above the rule over the buttons.
constexpr float TipTextLeft = -TipBoxW / 2.0f + 14, TipTextRight = TipBoxW / 2.0f - 14;
constexpr float TipTextTop = -TipBoxH / 2.0f + 10, TipTextBottom = TipButtonsY - 32;

// An arrow's tip lies this far from its sprite's origin along the way it points (to the right unturned).
constexpr float TipArrowReach = 94;
// The move pointer's sparks run one board cell.
constexpr float TipCellStep = 49.6f;
