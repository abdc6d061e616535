// Small line icons of the shared controls, drawn in the current text colour.

const common = {
  width: 14,
  height: 14,
  viewBox: "0 0 16 16",
  fill: "none",
  stroke: "currentColor",
  strokeWidth: 1.6,
  strokeLinecap: "round",
  strokeLinejoin: "round",
  "aria-hidden": true,
} as const;

export function MinimizeIcon() {
  return (
    <svg {...common}>
      <path d="M3 12h10" />
    </svg>
  );
}

export function MaximizeIcon() {
  return (
    <svg {...common}>
      <rect x="3" y="3" width="10" height="10" rx="1" />
    </svg>
  );
}

export function CloseIcon() {
  return (
    <svg {...common}>
      <path d="M4 4l8 8M12 4l-8 8" />
    </svg>
  );
}

export function ArrowLeftIcon() {
  return (
    <svg {...common}>
      <path d="M13 8H3M7 4L3 8l4 4" />
    </svg>
  );
}

/** Nine dots in a 3 × 3 grid: the separator between groups of window controls. */
export function NineDots({ small = false, color }: { small?: boolean; color?: string }) {
  const size = small ? 9 : 12;
  const dots = [];
  for (const y of [2, 6, 10]) {
    for (const x of [2, 6, 10])
      dots.push(<circle key={`${String(x)}-${String(y)}`} cx={x} cy={y} r={1.1} />);
  }
  return (
    <svg
      className="os-nine-dots"
      width={size}
      height={size}
      viewBox="0 0 12 12"
      fill={color ?? "currentColor"}
      aria-hidden
    >
      {dots}
    </svg>
  );
}

/** The lock of a locked record (the lookup's rows, the sortable table), filled. */
export function LockIcon() {
  return (
    <svg
      width={12}
      height={12}
      viewBox="0 0 16 16"
      aria-hidden
      focusable={false}
      className="lk-icon lk-icon--lock"
    >
      <rect x="3" y="7" width="10" height="8" rx="1.5" fill="currentColor" />
      <path d="M5 7V5a3 3 0 0 1 6 0v2" fill="none" stroke="currentColor" strokeWidth="1.6" />
    </svg>
  );
}
