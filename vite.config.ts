import { defineConfig } from "vite";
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

export default defineConfig({
  base: "/",
  plugins: [react()],
  server: { port: 1422, strictPort: true },
  build: {
    outDir: "build/ui",
    emptyOutDir: true,
    // Fonts and logos stay separate files: the host serves each from its table.
    assetsInlineLimit: 0,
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
