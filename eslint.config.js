import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// Which folder may import which (docs/architecture.md): client/ is the
// foundation and imports no subsystem and not app/; a subsystem imports
// client/ freely and another subsystem only through that one's index.ts;
// nobody but app/ imports app/, and app/ may import everything.
const SUBSYSTEMS = ["records", "collab", "intake", "support"];
// The rule sees the text of an import, not the file it names, so the
// patterns are made per folder depth: from records/lookup/x.ts the root of
// the interface is "../../". A file more than DEEPEST folders below the root
// fails a check of its own instead of passing unchecked.
const DEEPEST = 6;

/**
 * The restricted imports of a file in `folder` whose way up to the root is `root`.
 * @param {string} folder
 * @param {string} root
 */
function importPatterns(folder, root) {
  /** @param {string[]} names */
  const top = (names) => `^${root}(${names.join("|")})(/|$)`;
  if (folder === "client") {
    return [
      {
        regex: top([...SUBSYSTEMS, "app"]),
        message: "client/ is the foundation: it imports no subsystem and not app/.",
      },
    ];
  }
  const others = SUBSYSTEMS.filter((name) => name !== folder);
  return [
    { regex: top(["app"]), message: "Only app/ imports app/." },
    {
      regex: `^${root}(${others.join("|")})(?!/index\\.ts$)(/|$)`,
      message: "Another subsystem is entered only through its index.ts.",
    },
  ];
}

/** @type {import("eslint").Linter.Config[]} */
const boundaries = ["client", ...SUBSYSTEMS].flatMap((folder) =>
  Array.from({ length: DEEPEST }, (_, depth) => ({
    files: [`${folder}/${"*/".repeat(depth)}*.{ts,tsx}`],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: importPatterns(folder, "\\.\\./".repeat(depth + 1)) },
      ],
    },
  })),
);

// Lints the interface and its build configuration; the demo server, the host
// and the end-to-end suite are checked by their own tools.
export default tseslint.config(
  {
    ignores: [
      "*",
      "!app/",
      "!client/",
      "!records/",
      "!collab/",
      "!intake/",
      "!support/",
      "!assets/",
      "!vite.config.ts",
      "!vitest.config.ts",
      "!eslint.config.js",
    ],
  },
  {
    files: ["{app,client,records,collab,intake,support,assets}/**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.strictTypeChecked],
    languageOptions: {
      globals: globals.browser,
      parserOptions: { project: "./tsconfig.json", tsconfigRootDir: import.meta.dirname },
    },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
    },
  },
  ...boundaries,
  {
    files: [`{client,${SUBSYSTEMS.join(",")}}/${"*/".repeat(DEEPEST)}**/*.{ts,tsx}`],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector: "Program",
          message: `Files more than ${String(DEEPEST)} folders below the root are not checked for import boundaries: raise DEEPEST in eslint.config.js.`,
        },
      ],
    },
  },
  {
    files: ["*.config.{ts,js}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: globals.node },
  },
);
