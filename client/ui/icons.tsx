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
