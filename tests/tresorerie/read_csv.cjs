// Reads a CSV file with papaparse (";" separated) and prints its rows as
// JSON on standard output: the independent reader of the ledger's export.
const fs = require('fs');
const Papa = require('papaparse');

const text = fs.readFileSync(process.argv[2], 'utf8');
const parsed = Papa.parse(text, { delimiter: ';', skipEmptyLines: true });
process.stdout.write(JSON.stringify({ rows: parsed.data, errors: parsed.errors }));
