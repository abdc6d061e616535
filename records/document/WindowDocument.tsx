// The document view as a window's body: the session's request function and
// shared select lists come from the session configuration.

import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import { DocumentView, type DocumentViewProps } from "./DocumentView.tsx";

export function WindowDocument(props: Omit<DocumentViewProps, "postFetch" | "globalSelects">) {
  const { postFetch } = useConfigStore();
  const globalSelects = useConfigSelector((state) => state.globalSelects);
  return <DocumentView {...props} postFetch={postFetch} globalSelects={globalSelects} />;
}
