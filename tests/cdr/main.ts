// Starts the local test server with its seed data, for trying the program by hand.
import { SEED_EHRS, SEED_TEMPLATE_ID } from './seed.ts';
import { startCdrServer } from './server.ts';

const arg = process.argv[2] ?? process.env.CDR_PORT ?? '8090';
const port = Number(arg);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`Not a port number: ${arg}`);
  process.exit(2);
}

const server = await startCdrServer({ port }).catch((e: Error) => {
  console.error(`Cannot start the test server on port ${port}: ${e.message}`);
  process.exit(1);
});
console.log(`openEHR test server at ${server.url}`);
console.log(`  user name: ${server.username}`);
console.log(`  password:  ${server.password}`);
console.log(
  `  EHRs: ${Object.values(SEED_EHRS)
    .map((e) => e.ehrId)
    .join(', ')}`,
);
console.log(`  template: ${SEED_TEMPLATE_ID}`);
console.log('Press Ctrl+C to stop.');

const stop = (): void => {
  void server.stop().then(() => process.exit(0));
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
