// A web address field with an "Open in browser" button while it holds an
// address; the host opens it (with `https://` put in front of an address
// without a scheme), and a failure only writes its log line.

import { FieldShell, fieldKey, isLocked, plainText } from "./FieldShell.tsx";
import { useFieldServices } from "./services.tsx";
import type { FieldEditorProps } from "./types.ts";
import { addressToOpen } from "./url.ts";

export const OPEN_URL_ERROR = "UrlFragment: failed to open URL";

export function UrlField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  const { openUrl, log } = useFieldServices();
  const locked = isLocked(props);
  const text = plainText(value);
  const open = () => {
    const address = addressToOpen(value);
    if (address === null) return;
    openUrl(address).catch((error: unknown) => {
      log(OPEN_URL_ERROR, error);
    });
  };
  return (
    <FieldShell section={section}>
      <div className="sw-url">
        <input
          className={locked ? "sw-input sw-readonly" : "sw-input"}
          type="text"
          inputMode="url"
          aria-label={section.section_label}
          value={text}
          placeholder={locked ? "—" : "https://"}
          readOnly={locked}
          onChange={(event) => {
            onChange(fieldKey(section), event.target.value);
          }}
        />
        {text.trim() !== "" && (
          <button
            type="button"
            className="os-btn sw-url__open"
            title="Open in browser"
            aria-label="Open in browser"
            onClick={open}
          >
            ↗
          </button>
        )}
      </div>
    </FieldShell>
  );
}
