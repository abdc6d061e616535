// The fonts a page image embeds, made once per export: the @font-face rules
// of the packaged font for the Latin subset and the cuts report pages use,
// with each file inlined as a data address. Every page image carries this
// text, so it holds only what the pages draw with (all twelve cuts made each
// page take most of a second longer).

const CUTS = new Set(["400 normal", "500 normal", "600 normal", "400 italic"]);

function isLatinSubset(rule: CSSFontFaceRule): boolean {
  return rule.style.getPropertyValue("unicode-range").trim().toUpperCase().startsWith("U+0");
}

function fileOf(rule: CSSFontFaceRule): string | null {
  const found = /url\(\s*["']?([^"')]+)["']?\s*\)/.exec(rule.style.getPropertyValue("src"));
  return found?.[1] ?? null;
}

async function dataAddress(url: string): Promise<string> {
  const blob = await (await fetch(url)).blob();
  return await new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      resolve(typeof reader.result === "string" ? reader.result : "");
    };
    reader.onerror = () => {
      reject(new Error(`cannot read the font ${url}`));
    };
    reader.readAsDataURL(blob);
  });
}

/** The embedded font rules for page images, from the page's own style sheets. */
export async function pageFontCss(): Promise<string> {
  const rules: { rule: CSSFontFaceRule; url: string }[] = [];
  for (const sheet of document.styleSheets) {
    let list: CSSRuleList;
    try {
      list = sheet.cssRules;
    } catch {
      continue; // a sheet of another origin
    }
    for (const rule of list) {
      if (!(rule instanceof CSSFontFaceRule) || !isLatinSubset(rule)) continue;
      const cut = `${rule.style.getPropertyValue("font-weight").trim() || "400"} ${
        rule.style.getPropertyValue("font-style").trim() || "normal"
      }`;
      const file = fileOf(rule);
      if (CUTS.has(cut) && file !== null)
        rules.push({ rule, url: new URL(file, sheet.href ?? location.href).href });
    }
  }
  const faces = await Promise.all(
    rules.map(async ({ rule, url }) => {
      const data = await dataAddress(url);
      const style = rule.style;
      return `@font-face{font-family:${style.getPropertyValue("font-family")};font-style:${
        style.getPropertyValue("font-style") || "normal"
      };font-weight:${style.getPropertyValue("font-weight") || "400"};src:url(${data}) format("woff2");}`;
    }),
  );
  return faces.join("\n");
}
