package agent;

import java.lang.instrument.Instrumentation;

/* A -javaagent: premain runs before main with the option text; the Instrumentation it gets
 * transforms nothing on this VM. */
public class Agent {
    public static void premain(String options, Instrumentation instrumentation) {
        System.out.println("premain " + options + " " + Agent.class.getClassLoader().getClass()
                .getSimpleName() + " redefine=" + instrumentation.isRedefineClassesSupported());
        try {
            instrumentation.getObjectSize(options);
        } catch (UnsupportedOperationException e) {
            System.out.println("getObjectSize refused");
        }
    }
}
