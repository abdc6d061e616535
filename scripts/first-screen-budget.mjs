// The first screen's budget: the JavaScript that build/ui/index.html loads
// before anything is drawn, that is its scripts and module preloads and
// every module they import statically, recursively. Each file is measured
// after Brotli (quality 11, as a server would send it) and the sum may not
// pass BUDGET_BYTES. Heavy views (the map, charts, the graph, image capture)
// load through import() when first opened: a dynamic import is not followed,
// so such a view costs the first screen nothing.
//
// Usage: node scripts/first-screen-budget.mjs [BUILD_DIR]   (default build/ui)
import { existsSync, readFileSync } from "node:fs";
import { join, posix } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import ts from "typescript";

const BUDGET_BYTES = 150_000;

const root = process.argv[2] ?? "build/ui";
const indexPath = join(root, "index.html");
if (!existsSync(indexPath)) {
  console.error(`first-screen budget: ${indexPath} is missing (build the interface first)`);
  process.exit(1);
}

/** The site paths of the page's scripts and module preloads. */
function entryPaths(html) {
  const paths = [];
  for (const tag of html.match(/<(script|link)\b[^>]*>/g) ?? []) {
    const attr = (name) => new RegExp(`\\b${name}="([^"]*)"`).exec(tag)?.[1];
    const isScript = tag.startsWith("<script") && attr("src") !== undefined;
    const isPreload = tag.startsWith("<link") && /\bmodulepreload\b/.test(attr("rel") ?? "");
    if (isScript) paths.push(attr("src"));
    else if (isPreload) paths.push(attr("href"));
  }
  return paths.map((path) => posix.normalize(path.startsWith("/") ? path : `/${path}`));
}

/** The modules a file imports statically (import and export-from declarations). */
function staticImports(sitePath, code) {
  const kind = ts.ScriptKind.JS;
  const source = ts.createSourceFile(sitePath, code, ts.ScriptTarget.Latest, false, kind);
  const found = [];
  for (const statement of source.statements) {
    const specifier =
      (ts.isImportDeclaration(statement) || ts.isExportDeclaration(statement)) &&
      statement.moduleSpecifier !== undefined &&
      ts.isStringLiteral(statement.moduleSpecifier)
        ? statement.moduleSpecifier.text
        : null;
    if (specifier === null || !/^\.{0,2}\//.test(specifier)) continue;
    found.push(
      specifier.startsWith("/") ? specifier : posix.join(posix.dirname(sitePath), specifier),
    );
  }
  return found;
}

const seen = new Map();
const pending = entryPaths(readFileSync(indexPath, "utf8"));
while (pending.length > 0) {
  const sitePath = pending.pop();
  if (seen.has(sitePath)) continue;
  const code = readFileSync(join(root, sitePath));
  const params = {
    [constants.BROTLI_PARAM_QUALITY]: 11,
    [constants.BROTLI_PARAM_SIZE_HINT]: code.length,
  };
  const brotli = brotliCompressSync(code, { params }).length;
  seen.set(sitePath, { raw: code.length, brotli });
  pending.push(...staticImports(sitePath, code.toString("utf8")));
}

const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
let total = 0;
for (const [sitePath, size] of [...seen].sort((a, b) => b[1].brotli - a[1].brotli)) {
  total += size.brotli;
  console.log(`${kB(size.brotli).padStart(10)}  ${sitePath} (${kB(size.raw)} raw)`);
}
const within = total <= BUDGET_BYTES;
console.log(
  `first screen: ${kB(total)} of JavaScript after Brotli, ` +
    `${within ? "within" : "over"} the budget of ${kB(BUDGET_BYTES)}`,
);
process.exit(within ? 0 : 1);
