// The images of a record, one per address, full width. An address that is
// not a web address or an inline image is never loaded: a small box says so
// in its place, and the other images still show.

import { FieldShell } from "./FieldShell.tsx";
import { isShownImageAddress } from "./image.ts";
import type { FieldEditorProps } from "./types.ts";

export const UNSUPPORTED_IMAGE = "unsupported image address";

export function ImageField({ section, value }: FieldEditorProps) {
  if (!Array.isArray(value) || value.length === 0) return null;
  const label = typeof section.section_label === "string" ? section.section_label : "";
  const alt = label === "" ? "Image" : label;
  return (
    <FieldShell section={section}>
      <div className="sw-images">
        {(value as unknown[]).map((address, index) =>
          isShownImageAddress(address) ? (
            <img key={index} className="sw-image" src={address} alt={`${alt} ${index + 1}`} />
          ) : (
            <div
              key={index}
              className="sw-image-unsupported"
              role="img"
              aria-label={`${alt} ${index + 1}`}
            >
              {UNSUPPORTED_IMAGE}
            </div>
          ),
        )}
      </div>
    </FieldShell>
  );
}
