/*
 * The periodic thread of RtJitter's "rtsj" mode, apart so that "plain" runs on VMs without
 * javax.realtime.
 */
import com.orvel.tarvosa.lang.Scheduler;
import javax.realtime.AbsoluteTime;
import javax.realtime.Clock;
import javax.realtime.PeriodicParameters;
import javax.realtime.PriorityParameters;
import javax.realtime.PriorityScheduler;
import javax.realtime.RealtimeThread;
import javax.realtime.RelativeTime;

final class RtsjPeriodic {
    // Releases later than this are marked in a scheduler event recording.
    private static final long LATE_NS = 200_000;

    private RtsjPeriodic() {
    }

    static Thread make(final int releases, final long period) {
        Clock clock = Clock.getRealtimeClock();
        AbsoluteTime now = clock.getTime();
        final long startNano = System.nanoTime() + 10 * period;
        AbsoluteTime start = now.add(10 * period / 1000000, (int) (10 * period % 1000000));
        PeriodicParameters release = new PeriodicParameters(start,
                new RelativeTime(period / 1000000, (int) (period % 1000000)));
        int top = PriorityScheduler.instance().getMaxPriority();
        return new RealtimeThread(new PriorityParameters(top), release) {
            public void run() {
                // Release 0 is the start itself.
                RtJitter.lateness[0] = System.nanoTime() - startNano;
                for (int k = 1; k < releases; k++) {
                    if (!waitForNextPeriod()) {
                        RtJitter.missed++;
                    }
                    long late = System.nanoTime() - (startNano + k * period);
                    RtJitter.lateness[k] = late;
                    // For a recording (-Dtarvosa.scheduler.recordFile=): microseconds late.
                    if (late > LATE_NS) {
                        Scheduler.recordUserEvent((int) Math.min(late / 1000, 0xFFFF), "late");
                    }
                }
            }
        };
    }
}
