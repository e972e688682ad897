import { reportBench } from '../benchPage';
import { runLargeResponse } from '../largeResponseWorkload';

reportBench(runLargeResponse);
