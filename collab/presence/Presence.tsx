// Who else has a record open: the frame reports its pane (open, unsaved
// changes) and draws the other users' initials in its header.

export interface PresencePerson {
  userId: string;
  name: string;
  initials: string;
  editing: boolean;
}

/** Reports this pane's record and dirty state; answers the others who have it open. */
// A stand-in until the part is built.
export function usePresence(
  /* eslint-disable @typescript-eslint/no-unused-vars */
  _documentId: string | null,
  _dirty: boolean,
  /* eslint-enable @typescript-eslint/no-unused-vars */
): readonly PresencePerson[] {
  return [];
}

// A stand-in until the part is built.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function PresenceTags(_props: { people: readonly PresencePerson[] }) {
  return null;
}
