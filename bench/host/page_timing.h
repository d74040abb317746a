// The page's own start-up timing, read the same way in the application and in the bare
// window: the navigation entry of the loaded document, against the page's time origin.
// An expression; it is null until the document has finished loading.
#pragma once

inline constexpr const char* PAGE_TIMING_JS =
    "(function () {"
    "  if (document.readyState !== 'complete') return null;"
    "  const n = performance.getEntriesByType('navigation')[0];"
    "  if (!n || !n.loadEventEnd) return null;"
    "  return { origin: performance.timeOrigin, interactive: n.domInteractive,"
    "           load: n.loadEventEnd, url: location.href };"
    "})()";
