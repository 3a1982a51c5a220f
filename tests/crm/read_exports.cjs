// Reads the CRM's exports with independent parsers and prints what they see
// as JSON: a vCard file with ical.js (one object per card) and a CSV file
// with papaparse (its rows). Usage: read_exports.cjs vcf|csv <file>.
const fs = require('fs');

const [kind, path] = process.argv.slice(2);
const text = fs.readFileSync(path, 'utf8');

if (kind === 'csv') {
  const Papa = require('papaparse');
  const parsed = Papa.parse(text, { delimiter: ',', skipEmptyLines: true });
  process.stdout.write(JSON.stringify({ rows: parsed.data, errors: parsed.errors }));
} else {
  const ICAL = require('ical.js');
  const parsed = ICAL.parse(text);
  const cards = (Array.isArray(parsed[0]) ? parsed : [parsed]).map((jcal) => {
    const card = new ICAL.Component(jcal);
    const first = (name) => {
      const prop = card.getFirstProperty(name);
      return prop ? prop.getValues() : null;
    };
    return {
      name: card.name,
      version: card.getFirstPropertyValue('version'),
      n: first('n'),
      fn: first('fn'),
      org: first('org'),
      email: first('email'),
      tel: first('tel'),
      note: first('note'),
      categories: first('categories'),
    };
  });
  process.stdout.write(JSON.stringify({ cards }));
}
