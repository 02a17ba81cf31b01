/*
 * Builds the text of the truth JSON by hand: numbers trimmed to a fixed count of decimals, [a, b]
 * pairs of them, and the indented "buoys" member.
 */
#include "capture/lake/truthjson.h"

#include "capture/lake/coursetruth.h"

QByteArray TruthNumber(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // With 6 decimals, 2.5 prints as 2.500000 and trims to 2.5. The number 3 trims to "3." and
    // then to "3".
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    // -0.00001 with 2 decimals prints as -0.00 and trims to "-0", which becomes "0".
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray TruthPair(double a, double b, int decimals)
{
    return '[' + TruthNumber(a, decimals) + ", " + TruthNumber(b, decimals) + ']';
}

QByteArray TruthBuoys(const CourseTruth& truth)
{
    // Survey metres to the micrometre, pixels to a ten-thousandth.
    const char* const names[] = {"upper_left", "upper_right", "lower_left", "lower_right", "check"};
    QByteArray json = "  \"buoys\": {\n";
    // Each buoy is named by its index into names, so there must be no more than five survey points
    // and at least as many pixel points.
    for (std::size_t i = 0; i < truth.buoySurvey.size(); ++i)
        json += QByteArray("    \"") + names[i] + "\": {\"survey\": "
            + TruthPair(truth.buoySurvey[i].x, truth.buoySurvey[i].y, 6)
            + ", \"pixel\": " + TruthPair(truth.buoyPixels[i].x(), truth.buoyPixels[i].y(), 4) + '}'
            + (i + 1 < truth.buoySurvey.size() ? "," : "") + '\n';
    return json + "  }";
}
