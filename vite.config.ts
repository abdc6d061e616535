import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

// The font package names its files by subset and weight
// (jetbrains-mono-latin-500-italic.woff2); the packaged interface names them by
// cut (JetBrainsMono-MediumItalic-HASH.woff2, the extended-Latin subset with an
// "Ext" suffix), so a look at the asset table tells which file is which.
const CUTS: Record<string, string> = {
  "400-normal": "Regular",
  "400-italic": "Italic",
  "500-normal": "Medium",
  "500-italic": "MediumItalic",
  "600-normal": "SemiBold",
  "600-italic": "SemiBoldItalic",
};

function fontFileName(source: string): string | null {
  const match = /^jetbrains-mono-(latin|latin-ext)-(\d00-(?:normal|italic))\.woff2$/.exec(source);
  const cut = match?.[2] ? CUTS[match[2]] : undefined;
  if (!match || !cut) return null;
  return `JetBrainsMono-${cut}${match[1] === "latin-ext" ? "Ext" : ""}`;
}

// The sign-in screen draws in two cuts of the Latin subset (regular and
// semi-bold); the page asks for both with its first request rather than
// after the style sheet has been read and the screen laid out.
const FIRST_SCREEN_FONTS = /^assets\/JetBrainsMono-(?:Regular|SemiBold)-[^/]+\.woff2$/;

function preloadFirstScreenFonts(): Plugin {
  return {
    name: "vantle-preload-first-screen-fonts",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        return Object.keys(context.bundle ?? {})
          .filter((file) => FIRST_SCREEN_FONTS.test(file))
          .map((file) => ({
            tag: "link",
            attrs: {
              rel: "preload",
              href: `/${file}`,
              as: "font",
              type: "font/woff2",
              crossorigin: "",
            },
            injectTo: "head" as const,
          }));
      },
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [react(), preloadFirstScreenFonts()],
  server: { port: 1422, strictPort: true },
  build: {
    outDir: "build/ui",
    emptyOutDir: true,
    // Fonts and logos stay separate files: the host serves each from its table.
    assetsInlineLimit: 0,
    // Only the sign-in screen's chunk is on the first screen, and it has a
    // budget check of its own (scripts/first-screen-budget.mjs). The signed-in
    // tree and the diagram (the graph layout library) load after it, so the
    // size warning is raised for them only well above their size today.
    chunkSizeWarningLimit: 1024,
    rolldownOptions: {
      output: {
        assetFileNames(info) {
          const font = fontFileName(info.names[0] ?? "");
          return font ? `assets/${font}-[hash][extname]` : "assets/[name]-[hash][extname]";
        },
      },
    },
  },
});
