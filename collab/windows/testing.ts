// A tool's context for tests: an order "o1" with nothing pushed yet; a test
// names only what it reads.

import { vi } from "vitest";
import { createPaneFiles } from "../files/paneFiles.ts";
import type { ToolContext } from "./tools.ts";
import { INITIAL_FLAGS_CTX, INITIAL_LINKS_CTX, INITIAL_REMINDER_CTX } from "./useWindowFrame.ts";

export function testToolContext(overrides: Partial<ToolContext> = {}): ToolContext {
  return {
    entity: "order",
    documentId: "o1",
    postFetch: vi.fn(() => Promise.resolve({})),
    openRecord: vi.fn(),
    snapshotCtx: { documentId: "o1", entity: "order" },
    graphList: [],
    reminderCtx: INITIAL_REMINDER_CTX,
    flagsCtx: { ...INITIAL_FLAGS_CTX, documentId: "o1", entity: "order" },
    linksCtx: { ...INITIAL_LINKS_CTX, documentId: "o1", entity: "order" },
    files: {
      files: createPaneFiles(),
      upload: vi.fn(),
      pickAndUpload: vi.fn(() => Promise.resolve()),
    },
    close: vi.fn(),
    ...overrides,
  };
}
