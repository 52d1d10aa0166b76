#pragma once

#include <QString>

namespace vt {

// What the promoter reads aloud for the voice sample: the consent phrase first, then a text with
// joy, surprise and a call to action, so the cloned voice does not come out flat.
inline const QString kConsentPhrase =
    QStringLiteral("«Я разрешаю Vitrella создать ИИ-версию моего голоса для озвучки роликов, "
                   "которые я одобрю.»");
inline const QString kReadingText = QStringLiteral(
    "Привет! Знаешь, я давно искал что-то подобное — и вот, наконец, нашёл. Честно говоря, "
    "сначала сомневался: ну сколько можно верить рекламе? Но всё-таки решил попробовать — и ни "
    "капли не пожалел! Это правда работает, серьёзно. Удобно, просто, и, что важнее всего, "
    "экономит уйму времени. Первая мысль была: «Ого, почему же я не узнал об этом раньше?!» "
    "Теперь советую всем друзьям. Попробуй и ты — уверен, тебе понравится. А если что-то будет "
    "непонятно — спрашивай, с радостью подскажу!");

// The version of the consent texts the promoter agreed to; logged with every saved sample.
inline constexpr const char *kConsentVersion = "promoter-consent/2026-06";

} // namespace vt
