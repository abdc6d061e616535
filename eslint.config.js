import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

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
  {
    files: ["*.config.{ts,js}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: globals.node },
  },
);
