import com.orvel.tarvosa.lang.Scheduler;

/* A run recorded to the file -Dtarvosa.scheduler.recordFile= names: one user event, a thread. */
public class RecordingFile {
    public static void main(String[] args) throws Exception {
        Scheduler.recordUserEvent(0x0304, "file recording");
        Thread t = new Thread(() -> { }, "short-lived");
        t.start();
        t.join();
        Thread.sleep(120);  // past two buffer switches
        System.out.println("done");
    }
}
