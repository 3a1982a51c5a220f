// Prints the reference colour schemes for the seeds given as arguments
// ("0xFF5B6EF5" ...): { "<seed>": { "light": { role: "#rrggbb" }, "dark": ... } }.
// Run by test_color_scheme with the pinned @material/material-color-utilities.
import { argbFromHex, hexFromArgb, Hct, MaterialDynamicColors, SchemeTonalSpot }
    from '@material/material-color-utilities';

const roles = process.argv[2].split(',');
const out = {};
for (const seedText of process.argv.slice(3)) {
  const seed = Number(seedText) >>> 0;
  out[seedText] = {};
  for (const dark of [false, true]) {
    const scheme = new SchemeTonalSpot(Hct.fromInt(seed), dark, 0.0);
    const values = {};
    for (const role of roles) {
      const color = MaterialDynamicColors[role];
      if (!color) throw new Error(`no reference role ${role}`);
      values[role] = hexFromArgb(color.getArgb(scheme));
    }
    out[seedText][dark ? 'dark' : 'light'] = values;
  }
}
process.stdout.write(JSON.stringify(out));
